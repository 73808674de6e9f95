# cmake -DIN=script.js -DOUT=site/script.js -P strip_script.cmake
# Writes the script without its comment lines and indentation: a line that
# holds only a // comment is dropped and leading blanks are cut. The other
# line breaks stay, so the script means the same (none of the page's strings
# spans lines).
file(READ ${IN} text)
string(PREPEND text "\n")
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
string(REGEX REPLACE "\n\n+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
