# rosefall_wayland_protocol(TARGET XML): the client code wayland-scanner makes of
# a protocol file, its header and glue, compiled into TARGET (a C or C++ target
# of the test helpers or the benchmark's floor client). The header is named
# after the file, BASENAME-client-protocol.h.
function(rosefall_wayland_protocol target xml)
  find_program(ROSEFALL_WAYLAND_SCANNER wayland-scanner REQUIRED)
  get_filename_component(base ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols)
  set(header ${dir}/${base}-client-protocol.h)
  set(glue ${dir}/${base}-protocol.c)
  add_custom_command(OUTPUT ${header} ${glue}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ROSEFALL_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${ROSEFALL_WAYLAND_SCANNER} private-code ${xml} ${glue}
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${header} ${glue})
  target_include_directories(${target} SYSTEM PRIVATE ${dir})
endfunction()
