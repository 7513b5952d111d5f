# kvl_include_root(NAME SOURCE PREFIX): an include root holding only the folder SOURCE, as
# PREFIX/<its name> (platform/kernel, platform/user/windows, machine ...), in the variable
# NAME_root. A target that publishes such a root, instead of the project's folder, lets those
# who link it include its headers and nothing beside them: this is how the build holds the order
# of the layers (docs/architecture.md).
function(kvl_include_root name source prefix)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root}/${prefix})
  get_filename_component(leaf ${source} NAME)
  if(NOT EXISTS ${root}/${prefix}/${leaf})
    file(CREATE_LINK ${source} ${root}/${prefix}/${leaf} SYMBOLIC)
  endif()
  set(${name}_root ${root} PARENT_SCOPE)
endfunction()
