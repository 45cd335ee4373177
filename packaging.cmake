# A Debian package of the installed tree (scripts/package): the libraries it needs are found by
# dpkg-shlibdeps from the programs themselves; pdftotext is run as a program, so poppler-utils is
# named by hand, and OCR reads nothing without a language, so English is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaline)
set(CPACK_PACKAGE_VENDOR Merrowind)
set(CPACK_PACKAGE_CONTACT "Tessaline developers <tessaline@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pull text lines out of many PDF files at once")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tessaline converts a list of PDF files to text and collects the lines that\n"
    "matter into one results table: every line, the lines containing or not\n"
    "containing a text, lines by number, the pieces between two texts, or the\n"
    "lines holding any text of a set. tessaline-cli runs the same extraction\n"
    "from scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessaline.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS poppler-utils)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS tesseract-ocr-eng)
set(CPACK_STRIP_FILES ON)
include(CPack)
