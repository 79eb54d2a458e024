# Prints the last lines ctest showed for each test that did not pass, so the
# end of a long log says why.
function flush() {
  if (name == "") return
  print "---- output of " name " (its last " (n < keep ? n : keep) " lines) ----"
  for (i = (n > keep ? n - keep : 0); i < n; i++) print buf[i % keep]
  name = ""
}
BEGIN { keep = 80 }
/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /tests passed, / {
  flush()
  if ($0 !~ / Passed / && $0 ~ /Test +#/) { name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); n = 0 }
  next
}
name != "" { buf[n % keep] = $0; n++ }
END { flush() }
