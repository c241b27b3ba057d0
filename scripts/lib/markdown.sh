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
