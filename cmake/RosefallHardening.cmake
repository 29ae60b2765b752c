# Hardened binaries for every target: position independent (so ASLR can place
# them), full RELRO and a non-executable stack on Linux, the stack protector and
# fortified libc calls; on Windows, ASLR with high-entropy addresses and DEP.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)  # mingw-w64 links its libssp through this
# Fortified calls need optimisation; the sanitizer build has none and does not want them.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)

if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
else()
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()
