# Project-wide warning and sanitizer flags, applied to our own targets through
# dogrun_target_defaults().
function(dogrun_target_defaults target)
  # No -Wnull-dereference: g++ 12 reports it on every "ref && ref->x" once optimising.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-deprecated-experimental-coroutine)
  endif()
  if(DOGRUN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(DOGRUN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(EMSCRIPTEN)
  # Exceptions must be catchable in the browser: the engine catches what escapes a hook.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
  # The browser's release build is downloaded on a phone: the smallest code, optimised across
  # all our libraries at link time (-Oz comes after the configuration's -Os, so it wins).
  if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    add_compile_options(-Oz -flto)
    add_link_options(-Oz -flto)
  endif()
endif()
