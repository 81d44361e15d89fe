# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules shared by every program of the package and its manual pages.

find_program(QUORVEL_GZIP gzip REQUIRED)

# quorvel_install_game(<target>): the program goes to the games folder. A stripped install
# (cpack, cmake --install --strip) also drops the compiler's .comment notes, as Debian does.
function(quorvel_install_game target)
    install(TARGETS ${target} RUNTIME DESTINATION ${QUORVEL_INSTALL_GAMESDIR})
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUORVEL_INSTALL_GAMESDIR}")
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                    \"${installed}/$<TARGET_FILE_NAME:${target}>\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endfunction()

# quorvel_install_gzipped(<file> <destination>): installs <file> (relative to the calling
# folder) compressed as <file>.gz, with gzip -9n as Debian wants: no name, no time stamp.
function(quorvel_install_gzipped file destination)
    get_filename_component(name ${file} NAME)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(
        OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${QUORVEL_GZIP} -9nf ${copy}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(gzip-${name} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# quorvel_add_man_page(<page>): <page> is a roff source named <program>.<section>, installed
# compressed in man/man<section>.
function(quorvel_add_man_page page)
    string(REGEX MATCH "[^.]+$" section ${page})
    quorvel_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
