# Writes OUT, a source that names the GNU build id of the text module MODULE, read with READELF:
# the program refuses a module of another build before loading it. Rewritten only when the id
# changes, so an unchanged module relinks nothing.
execute_process(COMMAND ${READELF} -n ${MODULE} OUTPUT_VARIABLE notes RESULT_VARIABLE status)
set(id "")
if(status EQUAL 0 AND notes MATCHES "Build ID: ([0-9a-fA-F]+)")
  string(TOLOWER "${CMAKE_MATCH_1}" id)
endif()
set(text "// Generated from the text module's build id (platform/ui/text/BuildId.cmake).
#include \"ui/TextModule.h\"

std::string_view tessaly::TextModule::buildId()
{
    return \"${id}\";
}
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
