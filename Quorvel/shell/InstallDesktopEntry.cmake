# Run by `cmake --install`: writes the desktop entry with the program's full
# path in the prefix being installed to, and installs it.
set(program "${CMAKE_INSTALL_PREFIX}/${QUORVEL_BINDIR}/quorvel")
# Quoted as an Exec argument ("\", """, "`" and "$" escaped), then as a
# desktop-entry string (every "\" doubled), with "%" doubled for the field codes.
string(REPLACE "\\" "\\\\" QUORVEL_PROGRAM_QUOTED "${program}")
string(REPLACE "\"" "\\\"" QUORVEL_PROGRAM_QUOTED "${QUORVEL_PROGRAM_QUOTED}")
string(REPLACE "`" "\\`" QUORVEL_PROGRAM_QUOTED "${QUORVEL_PROGRAM_QUOTED}")
string(REPLACE "$" "\\$" QUORVEL_PROGRAM_QUOTED "${QUORVEL_PROGRAM_QUOTED}")
string(REPLACE "\\" "\\\\" QUORVEL_PROGRAM_QUOTED "${QUORVEL_PROGRAM_QUOTED}")
string(REPLACE "%" "%%" QUORVEL_PROGRAM_QUOTED "${QUORVEL_PROGRAM_QUOTED}")
configure_file("${QUORVEL_DESKTOP_TEMPLATE}" "${QUORVEL_DESKTOP_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUORVEL_DATADIR}/applications" TYPE FILE
     FILES "${QUORVEL_DESKTOP_OUTPUT}")
