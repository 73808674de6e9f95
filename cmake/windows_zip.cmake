# Packs the Windows release, run by the windows_zip target (cmake -P) with
# SOURCE_DIR, BUILD_DIR and ZIP set. The zip holds, at its top:
#   qirodemo.exe, SDL.dll   the program and the one library it needs
#   gfx/, snd/              the pictures and sounds it reads beside itself
#   LICENSE.txt             the project's LICENSE, or packaging/copyright
#                           while there is none
#   README.txt              packaging/windows-readme.txt
set(stage ${BUILD_DIR}/windows-zip)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${ZIP})
file(MAKE_DIRECTORY ${stage})
file(COPY ${BUILD_DIR}/qirodemo.exe ${BUILD_DIR}/SDL.dll ${BUILD_DIR}/gfx ${BUILD_DIR}/snd
     DESTINATION ${stage})
if(EXISTS ${SOURCE_DIR}/LICENSE)
  file(COPY_FILE ${SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt)
else()
  file(COPY_FILE ${SOURCE_DIR}/packaging/copyright ${stage}/LICENSE.txt)
endif()
file(COPY_FILE ${SOURCE_DIR}/packaging/windows-readme.txt ${stage}/README.txt)
# The same files make the same zip (tools/pack-zip): entries in name order,
# dated SOURCE_DATE_EPOCH, no owners, permissions 755 or 644.
execute_process(COMMAND ${SOURCE_DIR}/tools/pack-zip ${ZIP} ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${ZIP})
  message(FATAL_ERROR "could not pack ${ZIP}")
endif()
