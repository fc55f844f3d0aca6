/*
 * Program entry: passes the arguments unchanged to EditorMain and returns its exit status.
 */
#include "editor/app/Program.h"

int main(int argc, char** argv) {
    return zelton::editor::EditorMain(argc, argv);
}
