# Refuses a window that could change the document outside its undo history. Run by ctest as
# `document_access`:
#   cmake -DSRC=<source folder>/src -P check_document_access.cmake
#
# The windows (src/app) read the document as `const Document&` and change it only through the
# operations of DocumentSession (editor/document_session.h), each of which records its undo step.
# Refused there: a mutable `Document&` or `Document*`, and DocumentSession::Unrecorded().

if(NOT SRC)
  message(FATAL_ERROR "pass -DSRC=<source folder>/src")
endif()

set(violations "")
file(GLOB files "${SRC}/app/*.h" "${SRC}/app/*.cpp")
foreach(file IN LISTS files)
  # One list item per line: the semicolons of the code would split the lines.
  file(READ "${file}" text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # What may stay: the const reference, and the session itself.
    string(REGEX REPLACE "const[ \t]+Document[ \t]*[&*]" "" rest "${line}")
    string(REGEX REPLACE "Document[ \t]+const[ \t]*[&*]" "" rest "${rest}")
    if(rest MATCHES "(^|[^A-Za-z0-9_])Document[ \t]*[&*]" OR rest MATCHES "Unrecorded[ \t]*\\(")
      file(RELATIVE_PATH rel "${SRC}" "${file}")
      string(STRIP "${line}" shown)
      list(APPEND violations "src/${rel}:${number}: ${shown}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "windows that could change the document outside the history:\n${text}")
endif()
message(STATUS "no window holds a mutable reference to the document")
