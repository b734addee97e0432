# Writes the package's copyright file: the template with the program's own terms of use put
# in as the license text, word for word from the agreement that the program shows.
#   cmake -DTEMPLATE=copyright.in -DAGREEMENT=overeenkomst.txt -DOUTPUT=copyright -P MakeCopyright.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${AGREEMENT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
# In a license paragraph every line begins with a blank, and an empty line is a lone full stop.
while(text MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
endwhile()
string(REPLACE "\n" "\n " text " ${text}")
file(READ "${TEMPLATE}" copyright)
string(REPLACE "@AGREEMENT@" "${text}" copyright "${copyright}")
file(WRITE "${OUTPUT}" "${copyright}")
