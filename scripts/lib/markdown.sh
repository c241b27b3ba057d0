# The Markdown files' relative links, as a code host resolves them.

# markdown_anchors FILE: the anchors of FILE's headings, as code hosts make them (lower case,
# punctuation dropped, blanks as hyphens); lines in fenced code are no headings.
markdown_anchors() {
    awk '/^```/ { fenced = !fenced; next } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
        tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# check_markdown_links: every relative link of the Markdown files names a file of the tree, and,
# where it names one, a heading of that file.
check_markdown_links() {
    local file target path anchor resolved broken=0 count=0
    while IFS= read -r file; do
        while IFS= read -r target; do
            case "$target" in http://* | https://* | mailto:*) continue ;; esac
            count=$((count + 1))
            path="${target%%#*}"
            anchor=""
            [[ "$target" == *"#"* ]] && anchor="${target#*#}"
            resolved="$file"
            [ -n "$path" ] && resolved="$(dirname "$file")/$path"
            if [ ! -e "$resolved" ]; then
                echo "$file: the link to $target names no file" >&2
                broken=1
            elif [ -n "$anchor" ] && ! grep -qxF -- "$anchor" <<<"$(markdown_anchors "$resolved")"; then
                echo "$file: the link to $target names no heading of $resolved" >&2
                broken=1
            fi
        done < <(awk '/^```/ { fenced = !fenced; next } !fenced' "$file" |
            grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//')
    done < <(git ls-files '*.md')
    [ "$broken" -eq 0 ] || return 1
    echo "$count relative links in the Markdown files, every one resolves"
}

# check_markdown_names: the names the Markdown files give in backticks stand for what the code has
# now: a path into the tree's own folders is a file or folder there, and a class or constant of the
# code's naming (CXServer, kXvfb) is named in a source. Placeholders (C<Kind>Session.h, TRIPLET) and
# what builds make are not checked.
check_markdown_names() {
    local file name stale=0 count=0
    while IFS= read -r file; do
        while IFS= read -r name; do
            if [[ "$name" =~ ^(src|harness|tests|scripts|docs|cmake|data|bench|\.ci)/[A-Za-z0-9_./-]*$ &&
                ! "$name" =~ [A-Z]{3,} ]]; then
                count=$((count + 1))
                [ -e "$name" ] || { echo "$file: \`$name\` names no file of the tree" >&2 && stale=1; }
            elif [[ "$name" =~ ^(C|k)[A-Z][A-Za-z0-9]*[a-z][A-Za-z0-9]*$ ]]; then
                count=$((count + 1))
                git grep -qwF -- "$name" -- src harness tests bench ||
                    { echo "$file: \`$name\` is named in no source" >&2 && stale=1; }
            fi
        done < <(awk '/^```/ { fenced = !fenced; next } !fenced' "$file" | grep -o '`[^`]*`' |
            tr -d '`' | sort -u)
    done < <(git ls-files '*.md')
    [ "$stale" -eq 0 ] || return 1
    echo "$count names of files, classes and constants in the Markdown files, every one in the tree"
}
