# Where simdjson comes from, and how the tool links its runtime.
#
# The system's shared libsimdjson (-DI3SWOOP_SYSTEM_SIMDJSON=ON, the default
# of a plain build, and the way for a distribution whose policy wants the
# system library) needs the shared libstdc++ too. Loading and relocating the
# two is most of a key press beyond i3's own work: about 1,900 symbol
# lookups at every start.
#
# The release build (-DI3SWOOP_RELEASE=ON) links simdjson statically instead,
# compiled here from Debian 12's source package of the same version (which
# scripts/simdjson-source fetches), together with libstdc++, libgcc and
# libunistring, and leaves the binary needing only libc and libm. A static
# libstdc++ beside the shared simdjson would not do: simdjson would load a
# second libstdc++ of its own.
if(I3SWOOP_RELEASE)
  set(system_simdjson_default OFF)
else()
  set(system_simdjson_default ON)
endif()
option(I3SWOOP_SYSTEM_SIMDJSON
  "Link the system's shared libsimdjson and libstdc++ (OFF: simdjson, libstdc++ and libgcc linked in statically)"
  ${system_simdjson_default})
set(I3SWOOP_SIMDJSON_SOURCE ${CMAKE_SOURCE_DIR}/build-deps/simdjson/simdjson-3.0.1
  CACHE PATH "Unpacked source of simdjson 3.0.1, for -DI3SWOOP_SYSTEM_SIMDJSON=OFF (bash scripts/simdjson-source)")

if(I3SWOOP_SYSTEM_SIMDJSON)
  find_package(simdjson REQUIRED)
  return()
endif()

if(NOT EXISTS ${I3SWOOP_SIMDJSON_SOURCE}/src/simdjson.cpp)
  message(FATAL_ERROR "No simdjson source at ${I3SWOOP_SIMDJSON_SOURCE}: `bash scripts/simdjson-source` "
    "fetches Debian's, or configure with -DI3SWOOP_SYSTEM_SIMDJSON=ON to link the system's libsimdjson-dev.")
endif()

# Every function and object in a section of its own, so that the link keeps
# only what the tool reaches: a third less binary, and the parts of
# libstdc++ that need glibc 2.36 (std::random_device's arc4random) drop out.
add_compile_options(-ffunction-sections -fdata-sections)

# Built as simdjson's own CMake builds it (its source, its include folders,
# its definitions and options), as a static archive of this project's.
add_library(simdjson STATIC ${I3SWOOP_SIMDJSON_SOURCE}/src/simdjson.cpp)
target_include_directories(simdjson SYSTEM PUBLIC ${I3SWOOP_SIMDJSON_SOURCE}/include)
target_include_directories(simdjson PRIVATE ${I3SWOOP_SIMDJSON_SOURCE}/src)
target_compile_definitions(simdjson PUBLIC SIMDJSON_THREADS_ENABLED=1)
# simdjson's own workaround for g++'s AVX loads and stores; its warnings are
# its own.
target_compile_options(simdjson PRIVATE -mno-avx256-split-unaligned-load -mno-avx256-split-unaligned-store -w)
target_link_libraries(simdjson PUBLIC Threads::Threads)
add_library(simdjson::simdjson ALIAS simdjson)

# Links `target` with the C++ runtime and the static archives inside it.
# -rdynamic exports the tool's own functions, which is how a fatal stop's
# trace names them in a stripped binary (src/stop.cc); --exclude-libs keeps
# the archives' symbols out of that export, so the dynamic symbol table
# holds the tool's functions alone and nothing there binds to them.
function(i3swoop_static_runtime target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections
    LINKER:--exclude-libs,libsimdjson.a:libstdc++.a:libgcc.a:libgcc_eh.a:libunistring.a)
endfunction()
