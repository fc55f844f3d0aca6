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
#
# The same tests on PipeWire's libjack, as most desktops run JACK programs: CTest fixture
# "pipewire_server" (pipewire-start.sh: pipewire and wireplumber on a runtime directory and a
# session bus of their own, at PipeWire's own quantum unless ZELTON_PIPEWIRE_QUANTUM is set), and
#
#   zelton_add_pipewire_test(NAME my_test COMMAND my_program args...
#                            [OWN_SERVER] [LABELS ...] [ENVIRONMENT ...] [SERIAL])
#
# which runs the program through pw-jack (pipewire-env.sh) on that PipeWire, labelled
# "integration;pipewire" (never "midi": the ThreadSanitizer run leaves them out), one JACK test at
# a time. OWN_SERVER is for a test that runs a PipeWire of its own (ZELTON_JACK_SERVER=pipewire
# tells OwnJackServer so): it is run through pw-jack without the shared one.

set(ZELTON_JACK_RATE 48000)
# Another period runs every JACK2 test at it (e.g. -DZELTON_JACK_PERIOD=1024).
set(ZELTON_JACK_PERIOD 64 CACHE STRING "Frames per period of the tests' JACK2 server")
set(ZELTON_PIPEWIRE_QUANTUM "" CACHE STRING
    "Quantum forced on the tests' PipeWire (empty: PipeWire's own)")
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

set(ZELTON_PIPEWIRE_STATE_DIR "${CMAKE_CURRENT_BINARY_DIR}/pipewire-server")
find_program(ZELTON_PW_JACK pw-jack)
find_program(ZELTON_PIPEWIRE pipewire)
find_program(ZELTON_WIREPLUMBER wireplumber)
find_program(ZELTON_DBUS_LAUNCH dbus-launch)
if(ZELTON_PW_JACK AND ZELTON_PIPEWIRE AND ZELTON_WIREPLUMBER AND ZELTON_DBUS_LAUNCH)
  set(ZELTON_HAVE_PIPEWIRE ON)
else()
  set(ZELTON_HAVE_PIPEWIRE OFF)
  message(STATUS "zelton: no pipewire, wireplumber, pw-jack or dbus-launch: the tests on "
                 "PipeWire's JACK are left out (scripts/deps.sh installs them)")
endif()

if(ZELTON_HAVE_PIPEWIRE)
  add_test(NAME pipewire_server_start
    COMMAND ${ZELTON_JACK_FIXTURE_DIR}/pipewire-start.sh ${ZELTON_PIPEWIRE_STATE_DIR}
            ${ZELTON_PIPEWIRE_QUANTUM})
  set_tests_properties(pipewire_server_start PROPERTIES
    FIXTURES_SETUP pipewire_server
    LABELS "integration;pipewire"
    RESOURCE_LOCK jack_server
    TIMEOUT 60)
  add_test(NAME pipewire_server_stop
    COMMAND ${ZELTON_JACK_FIXTURE_DIR}/pipewire-stop.sh ${ZELTON_PIPEWIRE_STATE_DIR})
  set_tests_properties(pipewire_server_stop PROPERTIES
    FIXTURES_CLEANUP pipewire_server
    LABELS "integration;pipewire"
    RESOURCE_LOCK jack_server
    TIMEOUT 60)
endif()

function(zelton_add_pipewire_test)
  cmake_parse_arguments(ARG "SERIAL;OWN_SERVER" "NAME" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "zelton_add_pipewire_test needs NAME and COMMAND")
  endif()
  if(NOT ZELTON_HAVE_PIPEWIRE)
    return()
  endif()
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_OWN_SERVER)
    add_test(NAME ${ARG_NAME} COMMAND ${ZELTON_PW_JACK} ${program} ${ARG_COMMAND})
    list(APPEND environment ZELTON_JACK_SERVER=pipewire JACK_NO_START_SERVER=1)
    if(ZELTON_PIPEWIRE_QUANTUM)
      list(APPEND environment ZELTON_PIPEWIRE_QUANTUM=${ZELTON_PIPEWIRE_QUANTUM})
    endif()
  else()
    add_test(NAME ${ARG_NAME}
      COMMAND ${ZELTON_JACK_FIXTURE_DIR}/pipewire-env.sh ${ZELTON_PIPEWIRE_STATE_DIR} ${program}
              ${ARG_COMMAND})
    set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED pipewire_server)
  endif()
  set(labels integration pipewire ${ARG_LABELS})
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "${labels}"
    ENVIRONMENT "${environment}"
    RESOURCE_LOCK jack_server
    TIMEOUT 180)
  if(ARG_SERIAL)
    set_tests_properties(${ARG_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
