# Copies each of FILES (a ;-list) into the folder DEST unless a file of that name is there.
# The copies in the build's program folder are the user's once made: a changed Sample.qrn or
# BJC-35v.Prn is never replaced by the shipped one. Delete the copy to get the shipped file back.
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  if(NOT EXISTS ${DEST}/${name} AND NOT IS_SYMLINK ${DEST}/${name})
    file(COPY_FILE ${file} ${DEST}/${name})
  endif()
endforeach()
