# Fails when a rendered document (its text: a man page's roff, or a PDF's text
# from pdftotext) shows Asciidoctor markup that did not resolve, which
# Asciidoctor itself renders without a warning:
#  - an attribute reference left as it was written, "{kelo-version}" (in a
#    listing without attribute substitution, for example);
#  - a cross reference to a block without a title, which renders as the bare
#    id in brackets, "[reports]".
#
#   cmake -DTEXT=rendered.txt -DNAME="kelo manual.pdf" -P CheckRenderedDocument.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${TEXT}" text)
# Man pages write a hyphen as "\-" and put "\&" between some characters; undo that first.
string(REPLACE "\\-" "-" text "${text}")
string(REPLACE "\\&" "" text "${text}")

set(problems "")
string(REGEX MATCHALL "{[a-z][a-z0-9_-]*}" attributes "${text}")
if(attributes)
  list(REMOVE_DUPLICATES attributes)
  string(REPLACE ";" ", " attributes "${attributes}")
  string(APPEND problems "\n  attribute references left unresolved: ${attributes}")
endif()
string(REGEX MATCHALL "\\[[a-z_][a-z0-9_-]*\\]" references "${text}")
if(references)
  list(REMOVE_DUPLICATES references)
  string(REPLACE ";" ", " references "${references}")
  string(APPEND problems
    "\n  cross references shown as bare ids (give the target a title or the reference a text): "
    "${references}")
endif()
if(problems)
  message(FATAL_ERROR "${NAME}:${problems}")
endif()
