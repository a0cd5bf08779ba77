# Input filter of the reference: turns the headers' plain `//` comments into Doxygen's
# without moving a line (warnings keep the header's line numbers).
#   - the comment block that opens the file is the file's description ("#pragma once"
#     carries \file);
#   - every section whose title line ("// ==== Title ====" or "// ---- Title ----") is
#     followed by "//" and prose is copied, under its title, into one more block of the
#     file's description appended after the last line;
#   - a comment block right above a declaration becomes its description;
#   - a comment after a member on its line becomes that member's (///<).
function flush_block(kind,   i, line) {
  for (i = 1; i <= n; ++i) {
    line = block[i]
    if (kind == "doc") sub(/\/\//, "///", line)
    print line
  }
  n = 0
}
BEGIN { n = 0; opening = 1; section = 0; sections = "" }
{
  if ($0 ~ /^[ \t]*\/\/\//) { flush_block("plain"); print; opening = 0; next }
  if ($0 ~ /^[ \t]*\/\//) {
    if (opening) { sub(/\/\//, "///"); print; next }
    if ($0 ~ /^\/\/ (====|----) /) {
      flush_block("plain"); print; section = 1
      title = $0; gsub(/^\/\/ (====|----) | [=-]+$/, "", title); next
    }
    if (section == 1 && $0 ~ /^\/\/[ \t]*$/) { print; section = 2; sections = sections "\n<h2>" title "</h2>\n"; next }
    if (section == 2) { print; text = $0; sub(/^\/\/ ?/, "", text); sections = sections text "\n"; next }
    section = 0
    block[++n] = $0; next
  }
  section = 0
  if (opening && $0 ~ /^#pragma once/) { print "/// \\file"; opening = 0; next }
  opening = 0
  if (n > 0) {
    if ($0 ~ /^[ \t]*$/ || $0 ~ /^[ \t]*#/) flush_block("plain"); else flush_block("doc")
  }
  if ($0 !~ /^[ \t]*#/ && $0 ~ /[;{,][ \t]*\/\/ / && $0 !~ /\/\/\//) sub(/\/\/ /, "///< ")
  print
}
END {
  flush_block("plain")
  if (sections != "") print "/*! \\file\n" sections "*/"
}
