# What the version line says. A plain build says what I3SWOOP_VERSION and
# I3SWOOP_BUILD_DATE hold ("dev" and nothing by default). A release build
# (-DI3SWOOP_RELEASE=ON, as scripts/package makes) says the project's
# version, the one the package carries, and the date of its source, never
# the clock: SOURCE_DATE_EPOCH where it is set, else the date of the commit
# it is built from, so that two builds of one commit are the same byte for
# byte. Without either the date stays empty.
function(i3swoop_release_stamp version source_dir out_version out_date)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(failed)
        set(epoch "")
      endif()
    endif()
  endif()
  set(date "")
  if(epoch MATCHES "^[0-9]+$")
    # string(TIMESTAMP) reads the time from SOURCE_DATE_EPOCH when it is set.
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  endif()
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_date} "${date}" PARENT_SCOPE)
endfunction()
