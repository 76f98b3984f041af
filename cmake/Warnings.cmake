# zetl_warnings(target): the project's warning set, errors in CI.
function(zetl_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wdouble-promotion -Wshadow)
  if(ZETL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
