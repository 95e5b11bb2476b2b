# Windows: system DLLs that load at their first call rather than before the window
# shows. Each has a list of the calls we make in cmake/delay/NAME.def; MinGW's dlltool
# turns it into an import library whose calls go through the delay-load helper (in
# MinGW's runtime), which loads the DLL when one of them is first made. A call missing
# from the list fails to link rather than quietly loading the DLL at start.
#
#   ravelon_delay_load(TARGET PRIVATE|PUBLIC comdlg32 winmm ...)
find_program(RAVELON_DLLTOOL NAMES ${CMAKE_DLLTOOL} x86_64-w64-mingw32-dlltool dlltool REQUIRED)

function(ravelon_delay_load target visibility)
  foreach(dll IN LISTS ARGN)
    set(def ${CMAKE_SOURCE_DIR}/cmake/delay/${dll}.def)
    set(lib ${CMAKE_BINARY_DIR}/delay/lib${dll}_delay.a)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    if(NOT EXISTS ${lib} OR ${def} IS_NEWER_THAN ${lib})
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/delay)
      execute_process(COMMAND ${RAVELON_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dlltool could not make the delay-load library for ${dll}")
      endif()
    endif()
    target_link_libraries(${target} ${visibility} ${lib})
  endforeach()
endfunction()
