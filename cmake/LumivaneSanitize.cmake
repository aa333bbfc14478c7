# LUMIVANE_SANITIZE builds every target, tests included, with the sanitizers named.
# A finding ends the program, so a test that trips one fails.
if(LUMIVANE_FUZZ AND NOT LUMIVANE_SANITIZE)
    set(LUMIVANE_SANITIZE address,undefined)
endif()
if(LUMIVANE_SANITIZE)
    add_compile_options(-fsanitize=${LUMIVANE_SANITIZE} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${LUMIVANE_SANITIZE})
endif()
# The fuzz targets link libFuzzer; the code they call gets its coverage hooks.
if(LUMIVANE_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
