# A private JACK server for the tests that need a real JACK MIDI graph: the dummy driver at
# 48 kHz with 64-frame periods (1.33 ms), under one of a small fixed set of server names that
# jackd-start.sh claims for the server's lifetime, so that several build trees (and a musician's
# own JACK server) never meet, and a server that died leaves no registration behind for good.
#
# CTest fixture "jack_server": the test jack_server_start starts it before the first test that
# requires the fixture and jack_server_stop stops it after the last. A test joins with
#
#   zelton_add_jack_test(NAME my_test COMMAND my_program args...
#                        [LABELS xvfb ...] [ENVIRONMENT VAR=value ...] [SERIAL])
#
# which requires the fixture, labels the test "integration;jack" (plus LABELS), runs it through
# jack-env.sh, which points the JACK client library at the server (JACK_DEFAULT_SERVER), and
# keeps JACK tests from running at the same time (RESOURCE_LOCK). SERIAL also keeps every other
# test from running meanwhile, for tests that measure timing.
#
# Also available: ZELTON_JACK_RATE, ZELTON_JACK_PERIOD, ZELTON_JACK_FIXTURE_DIR (the scripts,
# for a test that runs a server of its own) and the targets zelton-jack-sink and
# zelton-jack-source (tests/integration/jack), a JACK MIDI sink that prints what arrives with
# its JACK frame time and the xruns it was told of, and a source that plays what it is given.

set(ZELTON_JACK_RATE 48000)
set(ZELTON_JACK_PERIOD 64)
set(ZELTON_JACK_STATE_DIR "${CMAKE_CURRENT_BINARY_DIR}/jack-server")
set(ZELTON_JACK_FIXTURE_DIR "${CMAKE_CURRENT_LIST_DIR}/jack")

add_test(NAME jack_server_start
  COMMAND ${ZELTON_JACK_FIXTURE_DIR}/jackd-start.sh ${ZELTON_JACK_STATE_DIR} ${ZELTON_JACK_RATE}
          ${ZELTON_JACK_PERIOD})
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
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${ARG_NAME}
    COMMAND ${ZELTON_JACK_FIXTURE_DIR}/jack-env.sh ${ZELTON_JACK_STATE_DIR} ${program} ${ARG_COMMAND})
  set(labels integration jack ${ARG_LABELS})
  set(environment ${ARG_ENVIRONMENT})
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
