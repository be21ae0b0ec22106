# ETAPE3_SANITIZE=ON: every target of the build under AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first finding.
if(ETAPE3_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
