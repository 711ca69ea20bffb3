# The main job as a test: the console loads the interactive extension over a
# copy of the example data, twice, and the run is checked as the product
# defines it.
#   cmake -DKOVEX=<console> -DEXAMPLE_ROOT=<example data> -DWORK=<scratch folder> -P CheckExampleRun.cmake

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

function(run_console out_var)
  execute_process(COMMAND "${KOVEX}" -l swpc230_KRX --root "${WORK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    fail("the console ended with ${result}\n${output}\n${errors}")
  endif()
  if(errors MATCHES "Sanitizer|runtime error")
    fail("the sanitizers reported:\n${errors}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE_ROOT}/" DESTINATION "${WORK}")

run_console(transcript)
if(NOT transcript MATCHES "19\\.01\\.1515\\(20191003\\)")
  fail("the transcript does not show the version:\n${transcript}")
endif()
# The object enabler starts before any host layer shows the command line.
if(transcript MATCHES "Please wait")
  fail("the transcript shows the start's please-wait line:\n${transcript}")
endif()

# The folders and files of the start.
set(user "${WORK}/AppData/Roaming/Brindel/Pathora")
foreach(folder
        "ProgramData/Brindel/Pathora 2019"
        "AppData/Roaming/Brindel/Pathora/CachedData"
        "AppData/Roaming/Brindel/Pathora/Menus"
        "AppData/Roaming/Brindel/Pathora/Settings"
        "Public/Documents/Pathora/Library"
        "Documents/My Pathora Data/Library"
        "Documents/My Pathora Data/Settings")
  if(NOT IS_DIRECTORY "${WORK}/${folder}")
    fail("missing folder ${folder}")
  endif()
endforeach()
foreach(file
        "ProgramData/Brindel/Pathora 2019/Library/Example Vehicles.KTL"
        "ProgramData/Brindel/Pathora 2019/Library/Example Parking Standards.KTS"
        "ProgramData/Brindel/Pathora 2019/Library/Example Boarding Bridges.KTB"
        "ProgramData/Brindel/Pathora 2019/Library/Example Junction Standards.KTJ"
        "AppData/Roaming/Brindel/Pathora/Settings/swpa230.KTX")
  if(NOT EXISTS "${WORK}/${file}")
    fail("missing file ${file}")
  endif()
endforeach()
file(READ "${user}/Settings/ORV.INI" ini)
if(NOT ini MATCHES "\\[Testing\\]" OR NOT ini MATCHES "AccessTest=1")
  fail("ORV.INI holds no access test:\n${ini}")
endif()

# The event log. Every line ends in CR LF (checked on the bytes, as
# file(READ) drops the CRs of a text).
file(READ "${user}/Settings/log.csv" bytes HEX)
string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${bytes}")
set(previous "")
foreach(byte IN LISTS bytes)
  if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
    fail("log.csv has a line that does not end in CR LF")
  endif()
  set(previous "${byte}")
endforeach()
if(NOT previous STREQUAL "0a")
  fail("log.csv does not end with a line end")
endif()
file(READ "${user}/Settings/log.csv" log)
if(NOT log MATCHES "^Time, File,Line,Debug,Data 1,Data 2,Data 3,Data 4\n")
  fail("log.csv does not start with its header:\n${log}")
endif()
foreach(line 132 133 134 137 138 139)
  if(NOT log MATCHES "\n[0-9:.]+,\\.\\.\\\\clay\\\\CLAY_EventLog,${line},")
    fail("log.csv lacks the line ..\\clay\\CLAY_EventLog,${line}:\n${log}")
  endif()
endforeach()
if(NOT log MATCHES ",ReadInExportedData,[^\r\n]*swpa230\\.KTX\n")
  fail("log.csv lacks the settings export file's entry line:\n${log}")
endif()
if(NOT log MATCHES ",ReadInExportedData,[^\r\n]*swpa230\\.KTX,1\n")
  fail("log.csv lacks the settings export file's exit line with status 1:\n${log}")
endif()
# Autoload reads the example parking standards.
if(NOT log MATCHES ",ReadInParkingStandard,[^\r\n]*Example Parking Standards\\.KTS,1\n")
  fail("log.csv lacks the parking standards file read by autoload:\n${log}")
endif()
# Autoload reads the example junction standards whole.
if(NOT log MATCHES ",ReadInJunctionStandard,[^\r\n]*Example Junction Standards\\.KTJ,1\n")
  fail("log.csv lacks the junction standards file read by autoload:\n${log}")
endif()
if(log MATCHES "Data is")
  fail("log.csv reports damaged data:\n${log}")
endif()
if(NOT log MATCHES "\n[0-9:.]+,\\.\\.\\\\clay\\\\CLAY_MAIN,1671,,1\n")
  fail("log.csv lacks the start's result line:\n${log}")
endif()

# A second run keeps the first log as lastlog.csv.
run_console(second)
if(NOT EXISTS "${user}/Settings/lastlog.csv")
  fail("the second run made no lastlog.csv")
endif()
file(READ "${user}/Settings/lastlog.csv" last)
if(NOT last STREQUAL log)
  fail("lastlog.csv is not the first run's log")
endif()
file(READ "${user}/Settings/ORV.INI" ini)
if(NOT ini MATCHES "AccessTest=2")
  fail("the second run did not count the access test on:\n${ini}")
endif()
message(STATUS "The example run is as expected.")
