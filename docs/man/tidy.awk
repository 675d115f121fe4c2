# Drops the paragraph macros that scdoc writes where a paragraph cannot begin: after
# the title or a heading, before a heading, before the end of an indent, and twice.
{ line[NR] = $0 }
END {
  prev = ""
  for (i = 1; i <= NR; i++) {
    cur = line[i]; next_line = (i < NR) ? line[i + 1] : ""
    if (cur == ".P" && (prev ~ /^\.(TH|SH|SS|RS|P)( |$)/ || next_line ~ /^\.(SH|SS|RE|P)( |$)/ || next_line == "")) continue
    print cur; prev = cur
  }
}
