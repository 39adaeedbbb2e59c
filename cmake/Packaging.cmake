# Install rules of the programs and the schema, the PostgreSQL server
# extension, and the Debian packages CPack builds from them
# (scripts/package.sh). Included last, so that the install rules of every
# subdirectory run before the ones here.

install(TARGETS ucr ucr-batch ucr-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ucr)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/schema/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quelmark-ucr/schema COMPONENT ucr
        FILES_MATCHING PATTERN "*.sql")

set(UCR_PACKAGE_MAINTAINER "Quelmark UCR team <ucr@quelmark.com>" CACHE STRING
    "Maintainer field of the Debian packages")
set(UCR_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")
set(UCR_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)

# The Debian changelog of this version, compressed as Debian expects. Its
# date is the commit's (or SOURCE_DATE_EPOCH) so that equal sources give
# equal packages.
set(ucr_deb_version ${PROJECT_VERSION}-${UCR_PACKAGE_RELEASE})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ucr_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE ucr_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT ucr_epoch)
        string(TIMESTAMP ucr_epoch "%s" UTC)
    endif()
endif()
execute_process(COMMAND date -u -R -d @${ucr_epoch}
                OUTPUT_VARIABLE UCR_PACKAGE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u +%Y -d @${ucr_epoch}
                OUTPUT_VARIABLE UCR_COPYRIGHT_YEAR OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(pkg quelmark-ucr quelmark-ucr-pg-extension)
    set(UCR_PACKAGE_NAME ${pkg})
    set(UCR_PACKAGE_VERSION ${ucr_deb_version})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
                   ${UCR_PACKAGE_DIR}/${pkg}/changelog.Debian @ONLY)
    add_custom_command(OUTPUT ${UCR_PACKAGE_DIR}/${pkg}/changelog.Debian.gz
        COMMAND gzip -9nkf changelog.Debian
        WORKING_DIRECTORY ${UCR_PACKAGE_DIR}/${pkg}
        DEPENDS ${UCR_PACKAGE_DIR}/${pkg}/changelog.Debian)
    list(APPEND ucr_changelogs ${UCR_PACKAGE_DIR}/${pkg}/changelog.Debian.gz)
endforeach()
add_custom_target(ucr_package_changelogs ALL DEPENDS ${ucr_changelogs})

configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${UCR_PACKAGE_DIR}/copyright @ONLY)
install(FILES ${UCR_PACKAGE_DIR}/copyright ${UCR_PACKAGE_DIR}/quelmark-ucr/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quelmark-ucr COMPONENT ucr)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quelmark-ucr.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ucr
        RENAME quelmark-ucr)

# The PostgreSQL server extension, built with PGXS against the server the
# given pg_config belongs to and installed where that server loads it.
option(UCR_PACKAGE_PG_EXTENSION "Build and install the PostgreSQL server extension" OFF)
set(UCR_PG_CONFIG "" CACHE FILEPATH "pg_config of the server the extension is built for")
if(UCR_PACKAGE_PG_EXTENSION)
    if(NOT UCR_PG_CONFIG)
        file(GLOB ucr_pg_configs /usr/lib/postgresql/*/bin/pg_config)
        list(SORT ucr_pg_configs COMPARE NATURAL)
        list(POP_BACK ucr_pg_configs UCR_PG_CONFIG)
    endif()
    if(NOT UCR_PG_CONFIG OR NOT EXISTS "${UCR_PG_CONFIG}")
        message(FATAL_ERROR "No pg_config found: install postgresql-server-dev-<version> "
                            "(scripts/setup-deps.sh) or set UCR_PG_CONFIG.")
    endif()
    foreach(what pkglibdir sharedir version)
        execute_process(COMMAND ${UCR_PG_CONFIG} --${what} OUTPUT_VARIABLE pg_${what}
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    string(REGEX MATCH "[0-9]+" UCR_PG_MAJOR "${pg_version}")

    set(src ${PROJECT_SOURCE_DIR}/pg_extension/qm_password)
    set(out ${PROJECT_BINARY_DIR}/pg_extension/qm_password)
    file(GLOB ucr_pg_sources ${src}/Makefile ${src}/*.c ${src}/*.control ${src}/*.sql)
    file(GLOB ucr_pg_data RELATIVE ${src} ${src}/*.control ${src}/*.sql)
    # The build path is mapped away so that equal sources give an equal library.
    add_custom_command(OUTPUT ${out}/qm_password.so
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${CMAKE_COMMAND} -E copy ${ucr_pg_sources} ${out}
        COMMAND make -s -C ${out} PG_CONFIG=${UCR_PG_CONFIG}
                "PG_CFLAGS=-ffile-prefix-map=${out}=qm_password"
        COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note
                ${out}/qm_password.so
        DEPENDS ${ucr_pg_sources} VERBATIM)
    add_custom_target(qm_password_extension ALL DEPENDS ${out}/qm_password.so)

    install(PROGRAMS ${out}/qm_password.so DESTINATION ${pg_pkglibdir} COMPONENT pg-extension)
    list(TRANSFORM ucr_pg_data PREPEND ${src}/)
    install(FILES ${ucr_pg_data} DESTINATION ${pg_sharedir}/extension COMPONENT pg-extension)
    install(FILES ${UCR_PACKAGE_DIR}/copyright
                  ${UCR_PACKAGE_DIR}/quelmark-ucr-pg-extension/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quelmark-ucr-pg-extension
            COMPONENT pg-extension)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/quelmark-ucr-pg-extension.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT pg-extension
            RENAME quelmark-ucr-pg-extension)
endif()

# Every file installed under the configuration directory is a conffile:
# the list is taken from the staged files (CPack stages with DESTDIR), after
# every other install rule.
install(CODE "
    set(root \"\$ENV{DESTDIR}\")
    if(root)
        file(GLOB_RECURSE etc_files LIST_DIRECTORIES false RELATIVE \"\${root}\"
             \"\${root}${UCR_SYSCONF_DIR}/*\")
        list(SORT etc_files)
        set(text \"\")
        foreach(f IN LISTS etc_files)
            string(APPEND text \"/\${f}\\n\")
        endforeach()
        file(WRITE \"${UCR_PACKAGE_DIR}/quelmark-ucr/conffiles\" \"\${text}\")
    endif()
    " COMPONENT ucr)

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelmark-ucr)
set(CPACK_PACKAGE_VENDOR "Quelmark")
set(CPACK_PACKAGE_CONTACT "${UCR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${UCR_PACKAGE_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stages with DESTDIR, so that absolute destinations (/etc, the server's
# directories) land in the package and never on this machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ucr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${UCR_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UCR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_UCR_PACKAGE_NAME quelmark-ucr)
set(CPACK_DEBIAN_UCR_PACKAGE_SECTION utils)
# The shared libraries come from dpkg-shlibdeps; these are what the
# maintainer scripts, the database drivers (loaded as plugins) and the
# printed pages need.
set(CPACK_DEBIAN_UCR_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, libqt6sql6-psql, fonts-liberation")
# The desktop's mail program for error reports.
set(CPACK_DEBIAN_UCR_PACKAGE_RECOMMENDS xdg-utils)
# CPack indents the lines after the first.
set(CPACK_DEBIAN_UCR_DESCRIPTION [=[Uniform Crime Reporting module of the Quelmark records suite
Turns an agency's offense and arrest records into the summary reports the
Florida Department of Law Enforcement collects, stores each report, prints
it on the state's forms and exports the state's submission files.
.
This package holds the desktop program ucr, the batch tool ucr-batch for
scripts and scheduled submissions, the demo tool ucr-demo and the schema of
the suite's databases.]=])
configure_file(${PROJECT_SOURCE_DIR}/packaging/quelmark-ucr.postinst
               ${UCR_PACKAGE_DIR}/quelmark-ucr/postinst COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/quelmark-ucr.postrm
               ${UCR_PACKAGE_DIR}/quelmark-ucr/postrm COPYONLY)
set(CPACK_DEBIAN_UCR_PACKAGE_CONTROL_EXTRA
    ${UCR_PACKAGE_DIR}/quelmark-ucr/conffiles
    ${UCR_PACKAGE_DIR}/quelmark-ucr/postinst
    ${UCR_PACKAGE_DIR}/quelmark-ucr/postrm)

if(UCR_PACKAGE_PG_EXTENSION)
    list(APPEND CPACK_COMPONENTS_ALL pg-extension)
    set(CPACK_DEBIAN_PG-EXTENSION_PACKAGE_NAME quelmark-ucr-pg-extension)
    set(CPACK_DEBIAN_PG-EXTENSION_PACKAGE_SECTION database)
    set(CPACK_DEBIAN_PG-EXTENSION_PACKAGE_DEPENDS "postgresql-${UCR_PG_MAJOR}")
    set(CPACK_DEBIAN_PG-EXTENSION_DESCRIPTION "\
PostgreSQL extension qm_password for the Quelmark records suite
Argon2id password hashes for the login functions of the suite's databases
on PostgreSQL. The schema of the databases needs it when they are kept on
a PostgreSQL server.
.
Built for PostgreSQL ${UCR_PG_MAJOR}.")
endif()

include(CPack)
