# The instructions spent in each loaded object (self cost: the library's own code, not what it calls),
# from a callgrind output file, most first, with its share of the total.
function name(s,   id, rest) {
    if (match(s, /^\([0-9]+\)/)) {
        id = substr(s, 2, RLENGTH - 2)
        rest = substr(s, RLENGTH + 2)
        if (rest != "")
            names[id] = rest
        return names[id]
    }
    return s
}
/^ob=/ { object = name(substr($0, 4)); next }
/^cob=/ { name(substr($0, 5)); next }
# The line after calls= is the cost of the call, which belongs to the callee.
/^calls=/ { call = 1; next }
/^[0-9+*-]/ {
    if (call) { call = 0; next }
    cost[object] += $2
    total += $2
    next
}
END {
    for (o in cost)
        printf "%12d %5.1f%% %s\n", cost[o], 100 * cost[o] / total, o | "sort -rn"
}
