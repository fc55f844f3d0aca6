// Start-up cost of the editor against a minimal Qt Widgets program built by the same project:
// the time from process start to the main window's first paint, and the resident memory once the
// start-up has settled. Each program runs as a fresh process; the ratio benchmark runs the two
// in alternation so both see the same machine load.
//
// The programs run on the platform of the environment (QT_QPA_PLATFORM, or offscreen without a
// display), with the user's settings and data redirected to a temporary directory.

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double startSeconds = 0; // process start to first paint
    double rssKib = 0;
};

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

std::filesystem::path ProgramBeside(const char* name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

// The environment the measured programs run in: the benchmark's own, with a private home for
// settings and data, and the offscreen platform when there is no display.
class ChildEnvironment {
public:
    ChildEnvironment() {
        char pattern[] = "/tmp/zelton-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        home_ = pattern;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0) {
                entries_.push_back(entry);
            }
        }
        entries_.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());
        entries_.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
        if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
            entries_.push_back("QT_QPA_PLATFORM=offscreen");
        }
        for (std::string& entry : entries_) {
            pointers_.push_back(entry.data());
        }
        pointers_.push_back(nullptr);
    }
    ~ChildEnvironment() {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    [[nodiscard]] char** Pointers() { return pointers_.data(); }

private:
    std::filesystem::path home_;
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

ChildEnvironment& Environment() {
    static ChildEnvironment environment;
    return environment;
}

Sample RunOnce(const std::filesystem::path& program) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string path = program.string();
    std::array<char*, 2> argv = {path.data(), nullptr};

    const long long started = MonotonicNs();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), Environment().Pointers());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(spawned));
    }
    std::string text;
    std::array<char, 256> buffer{};
    ssize_t n = 0;
    while ((n = read(out[0], buffer.data(), buffer.size())) != 0) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    long long paintNs = 0;
    long long rssKib = 0;
    const std::size_t at = text.find("paint_ns=");
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "paint_ns=%lld rss_kib=%lld", &paintNs, &rssKib) != 2) {
        throw std::runtime_error(path + " reported no first paint: " + text);
    }
    return {static_cast<double>(paintNs - started) / 1e9, static_cast<double>(rssKib)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RunProgram(benchmark::State& state, const char* name) {
    const std::filesystem::path program = ProgramBeside(name);
    std::vector<double> rss;
    for (auto _ : state) {
        const Sample sample = RunOnce(program);
        state.SetIterationTime(sample.startSeconds);
        rss.push_back(sample.rssKib);
    }
    state.counters["rss_kib"] = Median(rss);
}

void BM_MinimalWindowStart(benchmark::State& state) {
    RunProgram(state, "zelton_bench_minimal_window");
}

void BM_EditorStart(benchmark::State& state) {
    RunProgram(state, "zelton_bench_editor_start");
}

// The two programs in alternation; the counters are the editor's medians over the minimal
// program's medians.
void BM_EditorOverMinimal(benchmark::State& state) {
    const std::filesystem::path minimal = ProgramBeside("zelton_bench_minimal_window");
    const std::filesystem::path editor = ProgramBeside("zelton_bench_editor_start");
    std::vector<double> minimalStart, editorStart, minimalRss, editorRss;
    for (auto _ : state) {
        const Sample m = RunOnce(minimal);
        const Sample e = RunOnce(editor);
        state.SetIterationTime(m.startSeconds + e.startSeconds);
        minimalStart.push_back(m.startSeconds);
        editorStart.push_back(e.startSeconds);
        minimalRss.push_back(m.rssKib);
        editorRss.push_back(e.rssKib);
    }
    state.counters["start_ratio"] = Median(editorStart) / Median(minimalStart);
    state.counters["rss_ratio"] = Median(editorRss) / Median(minimalRss);
    state.counters["minimal_start_ms"] = Median(minimalStart) * 1e3;
    state.counters["editor_start_ms"] = Median(editorStart) * 1e3;
    state.counters["minimal_rss_kib"] = Median(minimalRss);
    state.counters["editor_rss_kib"] = Median(editorRss);
}

} // namespace

BENCHMARK(BM_MinimalWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EditorStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_EditorOverMinimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

BENCHMARK_MAIN();
