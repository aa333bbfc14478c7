# Installs Lumivane as Linux software: the programs in one program folder (the
# folder they read config.ini and the brand files from), links to the user
# programs in bin/, and the desktop entry, metainfo, icons, manual pages and
# bash completion under share/.
include(GNUInstallDirs)

# Not the multiarch library folder: the programs are no libraries, and the
# manual pages and the README name this folder.
set(LUMIVANE_INSTALL_PROGRAMDIR lib/lumivane CACHE STRING "Program folder, relative to the prefix")
set(lumivane_app_id org.lumivane.Lumivane)
set(lumivane_data ${PROJECT_SOURCE_DIR}/data)
set(lumivane_generated ${CMAKE_BINARY_DIR}/install-data)
file(MAKE_DIRECTORY ${lumivane_generated})

foreach(program lumivane lumivane-batch lumivane-brand Updater)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${LUMIVANE_INSTALL_PROGRAMDIR})
    endif()
endforeach()

# bin/ holds relative links, so the program folder is found through /proc/self/exe.
file(RELATIVE_PATH lumivane_link_target /prefix/${CMAKE_INSTALL_BINDIR}
    /prefix/${LUMIVANE_INSTALL_PROGRAMDIR})
foreach(program lumivane lumivane-batch lumivane-brand)
    if(TARGET ${program})
        file(CREATE_LINK ${lumivane_link_target}/${program} ${lumivane_generated}/${program} SYMBOLIC)
        install(FILES ${lumivane_generated}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES ${lumivane_data}/${lumivane_app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lumivane_data}/${lumivane_app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${lumivane_data}/completion/lumivane-batch ${lumivane_data}/completion/lumivane-brand
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${lumivane_data}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumivane)

set(lumivane_data_outputs)

# Icons: every PNG size is drawn from the one SVG.
install(FILES ${lumivane_data}/icons/lumivane.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${lumivane_generated}/icons/${size}x${size}/lumivane.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${lumivane_generated}/icons/${size}x${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${lumivane_data}/icons/lumivane.svg -o ${png}
            DEPENDS ${lumivane_data}/icons/lumivane.svg VERBATIM)
        list(APPEND lumivane_data_outputs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# Manual pages: one Markdown source each, compressed as Debian expects.
find_program(PANDOC pandoc)
if(PANDOC)
    foreach(page lumivane lumivane-batch lumivane-brand)
        set(man ${lumivane_generated}/man/${page}.1)
        add_custom_command(OUTPUT ${man}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${lumivane_generated}/man
            COMMAND ${PANDOC} -s -f markdown-smart -t man ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.md
                -o ${man}
            COMMAND gzip -9 -n -f ${man}
            DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.1.md VERBATIM)
        list(APPEND lumivane_data_outputs ${man}.gz)
        install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
else()
    message(STATUS "pandoc not found: the manual pages are not built")
endif()

set(changelog ${lumivane_generated}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E copy ${lumivane_data}/debian/changelog ${lumivane_generated}/changelog
    COMMAND gzip -9 -n -f ${lumivane_generated}/changelog
    DEPENDS ${lumivane_data}/debian/changelog VERBATIM)
list(APPEND lumivane_data_outputs ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumivane)

add_custom_target(lumivane_install_data ALL DEPENDS ${lumivane_data_outputs})
