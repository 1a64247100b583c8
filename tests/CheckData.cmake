# Fails, naming the folder, when the shared sample parts are not where the build looks for them.
foreach(folder xt xt-real mfcad step step-real turned)
  if(NOT IS_DIRECTORY "${DIR}/${folder}")
    message(FATAL_ERROR "the sample parts are missing: no folder ${DIR}/${folder} "
                        "(set KIVU_DATA_DIR, or KIVU_DATA_ABSENT=ON to leave them out on purpose)")
  endif()
endforeach()
