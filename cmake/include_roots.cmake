# darvix_include_root(VAR folder...): makes an include root in the build tree that holds only the
# named folders of the source tree (as links) and stores its path in VAR. A library compiled with
# such a root as its only view of the sources can include the folders below it and no other, so an
# include that runs against the layers (the filter design reaching into the model, say) fails to
# build instead of passing unnoticed.
function(darvix_include_root var)
    string(JOIN "_" name ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        if(NOT IS_SYMLINK ${root}/${folder})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
        endif()
    endforeach()
    set(${var} ${root} PARENT_SCOPE)
endfunction()
