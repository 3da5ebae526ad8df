# Run by CPack once a package is written (CPACK_POST_BUILD_SCRIPTS): see normalize_package.py.
execute_process(
  COMMAND ${CPACK_VT_PYTHON} ${CPACK_VT_NORMALIZE} ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not normalize ${CPACK_PACKAGE_FILES}")
endif()
