# Sanitizers apply to the whole build tree, so third-party callbacks into our code are covered too.
if(ZELTON_SANITIZE)
  list(JOIN ZELTON_SANITIZE "," _zelton_san)
  add_compile_options(-fsanitize=${_zelton_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_zelton_san})
  unset(_zelton_san)
endif()
