# Writes the SHA-256 of the built encoder library into a header (rewritten only on change).
file(SHA256 ${LIBRARY} digest)
set(content "#pragma once\n\n// SHA-256 of the encoder library this build produced.\n#define LAME_ENC_BUILD_SHA256 \"${digest}\"\n")
if(EXISTS ${HEADER})
  file(READ ${HEADER} previous)
endif()
if(NOT previous STREQUAL content)
  file(WRITE ${HEADER} "${content}")
endif()
