# Writes the "COMMANDS" section of the man page for help2man --include: the
# help of every command and group, as the tool prints it, found by walking
# the "Subcommands:" lists of the help from the top.
#   -DTOOL=the built tool  -DOUTPUT=the include file to write

function(help_of words out)
  execute_process(COMMAND ${TOOL} ${words} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${words} --help failed (${status})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names listed under "Subcommands:" of a help text.
function(commands_in text out)
  set(names "")
  set(listing FALSE)
  # A ";" of a description would split its line in two for CMake's lists.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "Subcommands:")
      set(listing TRUE)
    elseif(listing AND line MATCHES "^  ([a-z0-9-]+)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(listing AND NOT line MATCHES "^ ")
      set(listing FALSE)
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(section "[COMMANDS]\n")
function(add_command words)
  help_of("${words}" text)
  # Text for roff: a backslash is "\e", and a line may not begin with a
  # control character.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REPLACE ";" " " title "${words}")
  # The help is as wide as a terminal's 80 columns already: it is set from
  # the page's margin, not indented below the heading.
  set(section "${section}.SS \"vkstool ${title}\"\n.in 0\n.nf\n${text}.fi\n.in\n")
  commands_in("${text}" subcommands)
  foreach(name IN LISTS subcommands)
    add_command("${words};${name}")
  endforeach()
  set(section "${section}" PARENT_SCOPE)
endfunction()

help_of("" top)
commands_in("${top}" commands)
foreach(name IN LISTS commands)
  add_command("${name}")
endforeach()
file(WRITE ${OUTPUT} "${section}")
