# A private JACK server for the tests that need a real JACK MIDI graph: the dummy driver at
# 48 kHz with 64-frame periods (1.33 ms), under a server name of this build tree's own, so that
# several build trees (and a musician's own JACK server) never meet.
#
# CTest fixture "jack_server": the test jack_server_start starts it before the first test that
# requires the fixture and jack_server_stop stops it after the last. A test joins with
#
#   zelton_add_jack_test(NAME my_test COMMAND my_program args...
#                        [LABELS xvfb ...] [ENVIRONMENT VAR=value ...] [SERIAL])
#
# which requires the fixture, labels the test "integration;jack" (plus LABELS), points the JACK
# client library at the server (JACK_DEFAULT_SERVER) and keeps JACK tests from running at the same
# time (RESOURCE_LOCK). SERIAL also keeps every other test from running meanwhile, for tests that
# measure timing.
#
# Also available: ZELTON_JACK_SERVER (the server name), ZELTON_JACK_RATE, ZELTON_JACK_PERIOD, and
# the target zelton-jack-sink (tests/integration/jack/JackMidiSink.cpp), a JACK MIDI sink that
# prints what arrives with its JACK frame time.

string(SHA1 _zelton_tree_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_zelton_tree_hash}" 0 10 _zelton_tree_hash)
set(ZELTON_JACK_SERVER "zelton-test-${_zelton_tree_hash}")
set(ZELTON_JACK_RATE 48000)
set(ZELTON_JACK_PERIOD 64)
set(ZELTON_JACK_STATE_DIR "${CMAKE_CURRENT_BINARY_DIR}/jack-server")
set(ZELTON_JACK_FIXTURE_DIR "${CMAKE_CURRENT_LIST_DIR}/jack")

add_test(NAME jack_server_start
  COMMAND ${ZELTON_JACK_FIXTURE_DIR}/jackd-start.sh ${ZELTON_JACK_SERVER} ${ZELTON_JACK_STATE_DIR}
          ${ZELTON_JACK_RATE} ${ZELTON_JACK_PERIOD})
set_tests_properties(jack_server_start PROPERTIES
  FIXTURES_SETUP jack_server
  LABELS "integration;jack"
  RESOURCE_LOCK jack_server
  TIMEOUT 60)

add_test(NAME jack_server_stop
  COMMAND ${ZELTON_JACK_FIXTURE_DIR}/jackd-stop.sh ${ZELTON_JACK_STATE_DIR})
set_tests_properties(jack_server_stop PROPERTIES
  FIXTURES_CLEANUP jack_server
  LABELS "integration;jack"
  RESOURCE_LOCK jack_server
  TIMEOUT 60)

function(zelton_add_jack_test)
  cmake_parse_arguments(ARG "SERIAL" "NAME" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "zelton_add_jack_test needs NAME and COMMAND")
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
  set(labels integration jack ${ARG_LABELS})
  set(environment JACK_DEFAULT_SERVER=${ZELTON_JACK_SERVER} JACK_NO_START_SERVER=1
                  ${ARG_ENVIRONMENT})
  set_tests_properties(${ARG_NAME} PROPERTIES
    FIXTURES_REQUIRED jack_server
    LABELS "${labels}"
    ENVIRONMENT "${environment}"
    RESOURCE_LOCK jack_server
    TIMEOUT 120)
  if(ARG_SERIAL)
    set_tests_properties(${ARG_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
