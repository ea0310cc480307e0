# Checks i3swoop_release_stamp, and that the built tool's version line says
# the texts the build was configured with:
#   cmake -DSOURCE_DIR=... -DTOOL=... -DVERSION=... -DBUILD_DATE=... -P cmake/version_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)

function(expect what got want)
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: got \"${got}\", want \"${want}\"")
  endif()
endfunction()

# SOURCE_DATE_EPOCH wins over the commit, and is read as UTC.
set(ENV{SOURCE_DATE_EPOCH} 1767052799)  # 2025-12-29 23:59:59 UTC
set(ENV{TZ} "Pacific/Kiritimati")        # UTC+14: already the 30th there
i3swoop_release_stamp(1.0.0 ${SOURCE_DIR} version date)
expect("version" "${version}" "1.0.0")
expect("date from SOURCE_DATE_EPOCH" "${date}" "2025-12-29")

# Without it: the commit's date, the same as git gives it.
set(ENV{SOURCE_DATE_EPOCH} "")
set(ENV{TZ} "UTC")
execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%cd --date=format-local:%Y-%m-%d
  OUTPUT_VARIABLE want OUTPUT_STRIP_TRAILING_WHITESPACE)
i3swoop_release_stamp(1.0.0 ${SOURCE_DIR} version date)
expect("date from the commit" "${date}" "${want}")

# Neither a commit nor SOURCE_DATE_EPOCH: no date rather than the clock.
i3swoop_release_stamp(1.0.0 /nonexistent version date)
expect("date without a source date" "${date}" "")

# The tool's line, as text: a test that composed its expectation from the
# tool's own constants would miss the two texts swapped on their way in.
execute_process(COMMAND ${TOOL} -v OUTPUT_VARIABLE line)
expect("${TOOL} -v" "${line}" "i3swoop version ${VERSION} (built ${BUILD_DATE})")
