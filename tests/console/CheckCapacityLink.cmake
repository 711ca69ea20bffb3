# The capacity link through the console, over a copy of the build's example
# root R, with capacity-peer started here on a free loopback port:
#   capacity-peer --listen 127.0.0.1:0 --port-file P --log L --pass-file F --detach
#   kovex -l swpc230_KRX --root R -i roundabout.dxf -s refresh.scr -o out.dxf
# with [ArcadyLink] LinkServerAddress and LinkServerPublicKey of R's user
# ini naming the peer and its phrase, and refresh.scr running
# RoundaboutRefresh and answering Yes where asked. The peer's log shows the
# pass-phrase check passed (the phrase itself nowhere), one CONSTRUCT and one
# GEOMETRY line with the roundabout's number and its arms' entry geometry in
# metres; the save has the peer write out.ARC8 beside out.dxf. With another
# phrase the peer refuses the link and message 11100 follows. With the peer
# stopped: one line "Capacity link: no peer at 127.0.0.1:<port> (connection
# refused)", message 11100, exit 0 and the roundabout saved as it was; an
# address off this computer is refused before any connection.
#   cmake -DKOVEX=<console> -DPEER=<capacity-peer> -DEXAMPLE_ROOT=<example data>
#         -DTOOL=<host_junction_drawings> -DWORK=<scratch folder> -P CheckCapacityLink.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ConsoleChecks.cmake)

set(peer_pid "")
# Stops the peer by its process id and waits until it is gone (its port is
# free then).
function(stop_peer)
  if(peer_pid)
    execute_process(COMMAND kill ${peer_pid})
    execute_process(COMMAND sh -c "while kill -0 ${peer_pid} 2>/dev/null; do sleep 0.02; done" TIMEOUT 20)
  endif()
endfunction()
# A failure stops the peer first.
function(fail message)
  stop_peer()
  message(FATAL_ERROR "${message}")
endfunction()

use_example_root()
set(phrase "console check phrase")
file(WRITE "${WORK}/pass" "${phrase}\n")
execute_process(COMMAND "${PEER}" --listen 127.0.0.1:0 --port-file "${WORK}/port" --log "${WORK}/peer.log"
                        --pass-file "${WORK}/pass" --detach --idle-exit 120
                RESULT_VARIABLE result OUTPUT_VARIABLE peer_pid ERROR_VARIABLE errors)
string(STRIP "${peer_pid}" peer_pid)
if(NOT result EQUAL 0 OR NOT peer_pid MATCHES "^[0-9]+$")
  fail("capacity-peer did not start (${result}): ${errors}")
endif()
file(READ "${WORK}/port" port)
string(STRIP "${port}" port)

set(ini "${root}/AppData/Roaming/Brindel/Pathora/Settings/ORV.INI")
file(READ "${ini}" ini_text)
if(NOT ini_text MATCHES "\\[ArcadyLink\\]")
  fail("the example root's user ini has no [ArcadyLink] section:\n${ini_text}")
endif()
function(use_phrase given)
  use_peer("127.0.0.1:${port}" "${given}")
endfunction()
function(use_peer address given)
  string(REGEX REPLACE "\\[ArcadyLink\\]\r?\n"
         "[ArcadyLink]\r\nLinkServerAddress=${address}\r\nLinkServerPublicKey=${given}\r\n" text "${ini_text}")
  file(WRITE "${ini}" "${text}")
endfunction()

file(WRITE "${WORK}/refresh.scr" "RoundaboutRefresh\nYes\nYes\n")
use_phrase("${phrase}")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/out.dxf")
set(linked_output "${last_output}${last_errors}")

use_phrase("another phrase")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/refused.dxf")
set(refused_output "${last_output}")
stop_peer()
set(peer_pid "")

# The linked run.
file(READ "${WORK}/peer.log" log)
if(log MATCHES "${phrase}" OR linked_output MATCHES "${phrase}")
  fail("the pass phrase was logged or shown:\n${log}\n${linked_output}")
endif()
if(NOT log MATCHES "PASS pass-phrase check passed\n")
  fail("the peer never passed the pass-phrase check:\n${log}")
endif()
string(REGEX MATCHALL "(^|\n)CONSTRUCT [^\n]*" constructs "${log}")
string(REGEX MATCHALL "(^|\n)GEOMETRY [^\n]*" geometries "${log}")
list(LENGTH constructs construct_count)
list(LENGTH geometries geometry_count)
if(NOT construct_count EQUAL 1 OR NOT geometry_count EQUAL 1)
  fail("not one CONSTRUCT and one GEOMETRY line (${construct_count}, ${geometry_count}):\n${log}")
endif()
if(NOT constructs MATCHES "CONSTRUCT 1 4$")
  fail("the construct is not roundabout 1 with its 4 arms: ${constructs}")
endif()
set(number "[0-9]+\\.[0-9][0-9][0-9]")
set(arm " ARM [1-4] E=${number} V=${number} L=${number} R=${number} D=${number} PHI=${number}")
if(NOT geometries MATCHES "GEOMETRY 1 4${arm}${arm}${arm}${arm}$")
  fail("the geometry is not roundabout 1's four arms: ${geometries}")
endif()
# Metres, not drawing units: the example's entries are a few metres wide and
# its inscribed circle some tens of metres across.
string(REGEX MATCH " ARM [1-4] E=(${number}) V=${number} L=${number} R=${number} D=(${number}) " first
       "${geometries}")
if(CMAKE_MATCH_1 LESS 3 OR CMAKE_MATCH_1 GREATER 20 OR CMAKE_MATCH_2 LESS 20 OR CMAKE_MATCH_2 GREATER 200)
  fail("the first arm's E ${CMAKE_MATCH_1} or D ${CMAKE_MATCH_2} is not in metres: ${geometries}")
endif()
if(NOT EXISTS "${WORK}/out.ARC8")
  fail("the save wrote no out.ARC8 beside out.dxf:\n${log}\n${linked_output}")
endif()
file(READ "${WORK}/out.ARC8" data)
string(STRIP "${geometries}" geometry_line)
string(FIND "${data}" "${geometry_line}" at)
if(at EQUAL -1)
  fail("out.ARC8 does not hold the last geometry:\n${data}")
endif()

# The refused run: the peer refused the other phrase, nothing was sent.
if(NOT log MATCHES "PASS pass-phrase check failed\n" OR log MATCHES "another phrase")
  fail("the peer did not refuse the other phrase, or logged it:\n${log}")
endif()
if(NOT refused_output MATCHES "did not accept the pass phrase\n[^\n]*No suitable version of ARCADY is installed")
  fail("the refusal was not reported before message 11100:\n${refused_output}")
endif()
if(EXISTS "${WORK}/refused.ARC8")
  fail("a refused link wrote a data file")
endif()

# No peer: the same port, nothing listening.
use_phrase("${phrase}")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/alone.dxf")
set(line "Capacity link: no peer at 127\\.0\\.0\\.1:${port} \\(connection refused\\)")
string(REGEX MATCHALL "${line}" said "${last_output}")
list(LENGTH said said_count)
if(NOT said_count EQUAL 1 OR NOT last_output MATCHES "${line}\n\\[Brindel Pathora\\] No suitable version of ARCADY is installed")
  fail("not one line on the missing peer followed by message 11100:\n${last_output}")
endif()
if(EXISTS "${WORK}/alone.ARC8")
  fail("a run without a peer wrote a data file")
endif()
# An address off this computer is not used at all.
use_peer("192.0.2.1:${port}" "${phrase}")
run_program(0 "${KOVEX}" -l swpc230_KRX --root "${root}" -i "${drawings}/roundabout.dxf" -s "${WORK}/refresh.scr"
            -o "${WORK}/remote.dxf")
if(NOT last_output MATCHES "Capacity link: the peer address \"192\\.0\\.2\\.1:${port}\" is not a loopback address[^\n]*\n\\[Brindel Pathora\\] No suitable version of ARCADY is installed")
  fail("an address off this computer was not refused before message 11100:\n${last_output}")
endif()
run_program(0 "${TOOL}" moved-junction "${WORK}/tool-root" "${drawings}/roundabout.dxf" "${WORK}/alone.dxf" 0 0 0)
message(STATUS "capacity link: ${geometry_line}")
