# Resident memory (kB) by mapping from /proc/PID/smaps: each file, the heap, the stacks and the
# anonymous mappings, with how much of it is anonymous (written by the program), most first.
/^[0-9a-f]+-[0-9a-f]+ / {
    name = NF >= 6 ? $6 : "[anonymous]"
    for (i = 7; i <= NF; i++)
        name = name " " $i
    next
}
/^Rss:/ { rss[name] += $2; total += $2 }
/^Anonymous:/ { anonymous[name] += $2; totalAnonymous += $2 }
END {
    for (n in rss)
        if (rss[n] > 0)
            printf "%8d %8d %s\n", rss[n], anonymous[n], n | "sort -rn"
    close("sort -rn")
    printf "%8d %8d total (kB resident, of it anonymous)\n", total, totalAnonymous
}
