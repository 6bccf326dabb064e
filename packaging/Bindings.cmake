# The bindings' sources and examples as users get them, for the Linux install and the Windows zip
# alike: without what Python, pip and dotnet leave in the tree, nor git's own files.
set(MOX_BINDINGS_LEFT_OUT __pycache__ *.pyc *.egg-info build dist bin obj .gitignore .gitattributes)

# mox_install_bindings(DESTINATION [COMPONENT NAME]): installs bindings/ there;
# MOX_BINDINGS_FILES becomes what it is made from, for a package's rule to depend on.
function(mox_install_bindings destination)
    set(left_out)
    foreach(pattern IN LISTS MOX_BINDINGS_LEFT_OUT)
        list(APPEND left_out PATTERN ${pattern} EXCLUDE)
    endforeach()
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/ DESTINATION ${destination} ${ARGN} ${left_out})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bindings/*)
    set(MOX_BINDINGS_FILES ${files} PARENT_SCOPE)
endfunction()
