# Turns the driver's lines into the table of medians, ratios game / reference and targets, in Markdown.
# Each line is "prog=game|bare|flicker mode=full|quick|callgrind key=value ...". The three timings are
# taken from the full and quick runs; idle, memory and fire turns only from the full runs, which idle
# and play to the end; the callgrind lines hold instruction counts.
# The variable idle gives the idle time of a full run in seconds.

# Whether a run counts for the timings: full and quick runs do, the callgrind counts do not.
function timed(prog, i, fullOnly) {
    return mode[prog, i] == "full" || (!fullOnly && mode[prog, i] == "quick")
}

# The median of v[1..n], which it sorts in place; 0 for none.
function middle(v, n,    i, j, t) {
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
            t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
        }
    if (n == 0)
        return 0
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}

function median(prog, key, fullOnly,    n, i, v) {
    n = 0
    for (i = 1; i <= count[prog]; i++)
        if (timed(prog, i, fullOnly))
            v[++n] = value[prog, i, key] + 0
    return middle(v, n)
}

# The median instruction count of the callgrind runs: to the end of the start-up, or of the hand-over
# alone (its count to its end less the start-up's of the same run).
function counted(prog, step,    n, i, v) {
    n = 0
    for (i = 1; i <= count[prog]; i++)
        if (mode[prog, i] == "callgrind")
            v[++n] = step == "handover" ? value[prog, i, "handover_instructions"] - value[prog, i, "startup_instructions"] : value[prog, i, "startup_instructions"]
    return middle(v, n)
}

function runs(prog, fullOnly,    n, i) {
    n = 0
    for (i = 1; i <= count[prog]; i++)
        if (timed(prog, i, fullOnly))
            n++
    return n
}

# The wake-ups of each thread summed over the full runs and divided by their fire turns, as
# "name 1.00, name 0.50"; threads are named by /proc's comm, the main one after the program.
function byThread(prog,    i, n, k, parts, pair, sum, order, names, turnsSum, text) {
    turnsSum = 0; n = 0
    for (i = 1; i <= count[prog]; i++) {
        if (mode[prog, i] != "full")
            continue
        turnsSum += value[prog, i, "turns"]
        split(value[prog, i, "idle_wakeups_by_thread"], parts, ",")
        for (k = 1; k in parts; k++) {
            split(parts[k], pair, ":")
            if (!(pair[1] in sum))
                order[++n] = pair[1]
            sum[pair[1]] += pair[2]
        }
    }
    text = ""
    for (k = 1; k <= n; k++)
        text = text (k > 1 ? ", " : "") sprintf("%s %.2f", order[k], turnsSum > 0 ? sum[order[k]] / turnsSum : 0)
    return text == "" ? "none" : text
}

function ratio(a, b) {
    if (b > 0)
        return sprintf("%.2f", a / b)
    return a > 0 ? "inf" : "1.00"
}

function row(figure, a, b, format, op, limit,    r, met) {
    r = ratio(a, b)
    if (r == "inf")
        met = "no"
    else if (op == "<")
        met = r + 0 < limit ? "yes" : "no"
    else
        met = r + 0 <= limit ? "yes" : "no"
    if (met == "no")
        missed++
    printf "| %s | " format " | " format " | %s | %s %.2f | %s |\n", figure, a, b, r, op, limit, met
}

{
    prog = ""
    for (i = 1; i <= NF; i++) {
        eq = index($i, "=")
        key = substr($i, 1, eq - 1)
        val = substr($i, eq + 1)
        if (key == "prog") {
            prog = val
            n = ++count[prog]
        } else if (key == "mode")
            mode[prog, n] = val
        else if (prog != "")
            value[prog, n, key] = val
    }
}

END {
    g = "game"; b = "bare"; f = "flicker"; x = "xlib"
    # The idle cost and the wake-ups of one fire turn, per full run.
    for (q in count)
        for (i = 1; i <= count[q]; i++) {
            t = value[q, i, "turns"] + 0
            value[q, i, "turn_cpu_ms"] = t > 0 ? value[q, i, "idle_cpu_ms"] / t : 0
            value[q, i, "turn_wakeups"] = t > 0 ? value[q, i, "idle_wakeups"] / t : 0
        }
    printf "| Figure | Game | Reference | Ratio | Target | Met |\n"
    print "|---|---:|---:|---:|---|---|"
    row("Start-up: process start to the intro window mapped and painted (ms)", median(g, "startup_ms"), median(b, "startup_ms"), "%.1f", "<=", 1.00)
    row("Hand-over: click on \"&BEGIN >\" to the scene window mapped and painted (ms)", median(g, "handover_ms"), median(b, "handover_ms"), "%.1f", "<=", 1.20)
    row("Press on the bucket to its popup mapped and painted (ms)", median(g, "popup_ms"), median(b, "popup_ms"), "%.2f", "<=", 1.05)
    if (runs(f, 1) > 0)
        row("Idle CPU time per fire turn, all threads; reference: `--flicker` (ms)", median(g, "turn_cpu_ms", 1), median(f, "turn_cpu_ms", 1), "%.3f", "<=", 1.00)
    row("Peak resident memory, VmHWM at the end of a whole game (MiB)", median(g, "vmhwm_kb", 1) / 1024, median(b, "vmhwm_kb", 1) / 1024, "%.1f", "<=", 1.05)

    # Fire turns: every turn of every full run counts, and the largest is shown.
    worst = 0; full = 0; turns = 0; minTurns = -1; box = ""
    for (i = 1; i <= count[g]; i++) {
        if (mode[g, i] != "full")
            continue
        px = value[g, i, "turn_px_max"] + 0
        if (px > worst)
            worst = px
        full += value[g, i, "full_window_turns"]
        t = value[g, i, "turns"] + 0
        turns += t
        if (minTurns < 0 || t < minTurns)
            minTurns = t
        # The bounding box of all turns of all runs, from "WxH+X+Y".
        if (value[g, i, "turn_box"] != "none") {
            split(value[g, i, "turn_box"], p, /[x+]/)
            x0 = p[3]; y0 = p[4]; x1 = p[3] + p[1]; y1 = p[4] + p[2]
            if (box == "" || x0 < bx0) bx0 = x0
            if (box == "" || y0 < by0) by0 = y0
            if (box == "" || x1 > bx1) bx1 = x1
            if (box == "" || y1 > by1) by1 = y1
            box = "set"
        }
    }
    # The union of the two frames' rectangles, 92x106 at (311,339) and 86x106 at (313,339).
    inside = box != "" && bx0 >= 311 && by0 >= 339 && bx1 <= 403 && by1 <= 445
    pixelsMet = turns > 0 && full == 0 && worst <= 92 * 106 && inside ? "yes" : "no"
    if (pixelsMet == "no")
        missed++
    drawn = box == "" ? "nothing" : sprintf("%dx%d at (%d,%d)", bx1 - bx0, by1 - by0, bx0, by0)
    printf "| Pixels drawn into the scene window in one fire turn, largest turn (X DAMAGE) | %d | %d | - | <= 9752, inside 92x106 at (311,339) | %s |\n", worst, median(b, "turn_px_max", 1), pixelsMet

    # Wake-ups: every time one of the program's threads was put on a processor during the idle time.
    wakeMet = turns > 0 && median(g, "turn_wakeups", 1) <= 1 ? "yes" : "no"
    if (wakeMet == "no")
        missed++
    printf "| Wake-ups of the program's threads per fire turn over the idle time (schedstat run counts); reference: `--flicker` | %.2f | %.2f | %s | 1 a turn, no other | %s |\n", median(g, "turn_wakeups", 1), median(f, "turn_wakeups", 1), ratio(median(g, "turn_wakeups", 1), median(f, "turn_wakeups", 1)), wakeMet

    print ""
    printf "Runs: %d of the game and %d of the reference for the three timings, %d and %d of them full runs (idle, memory, fire); %d of the reference with `--flicker`.\n", runs(g), runs(b), runs(g, 1), runs(b, 1), runs(f, 1)
    printf "Fire turns seen: %d in all (at least %d a run); all of them drawn inside %s; turns that drew the whole window: %d.\n", turns, minTurns, drawn, full
    printf "CPU time the programs used (all threads, schedstat), less swayed by other load than the wall times, medians: start-up %.1f / %.1f ms (ratio %s), hand-over %.1f / %.1f ms (%s), popup %.2f / %.2f ms (%s).\n", median(g, "startup_cpu_ms"), median(b, "startup_cpu_ms"), ratio(median(g, "startup_cpu_ms"), median(b, "startup_cpu_ms")), median(g, "handover_cpu_ms"), median(b, "handover_cpu_ms"), ratio(median(g, "handover_cpu_ms"), median(b, "handover_cpu_ms")), median(g, "popup_cpu_ms"), median(b, "popup_cpu_ms"), ratio(median(g, "popup_cpu_ms"), median(b, "popup_cpu_ms"))
    printf "Page faults of the hand-over (the new window's backing store is most of them), medians: game %d, reference %d%s.\n", median(g, "handover_faults"), median(b, "handover_faults"), (runs(x) > 0 ? sprintf(", plain Xlib %d", median(x, "handover_faults")) : "")
    printf "Idle over %d s, medians: CPU time game %.3f ms, reference %.3f ms, reference with `--flicker` %.3f ms; wake-ups game %d, reference %d, `--flicker` %d; CPU ticks of /proc/PID/stat (10 ms each) game %d, reference %d.\n", idle, median(g, "idle_cpu_ms", 1), median(b, "idle_cpu_ms", 1), median(f, "idle_cpu_ms", 1), median(g, "idle_wakeups", 1), median(b, "idle_wakeups", 1), median(f, "idle_wakeups", 1), median(g, "idle_ticks", 1), median(b, "idle_ticks", 1)
    printf "Wake-ups by thread over all full runs, per fire turn: game %s; `--flicker` %s.\n", byThread(g), byThread(f)
    # Under callgrind: user-space instructions only, not time; kernel and X server work are not in them.
    gs = counted(g, "startup"); gh = counted(g, "handover"); rs = counted(b, "startup"); rh = counted(b, "handover")
    if (gs > 0 && rs > 0)
        printf "User-space instructions under callgrind (medians of the callgrind runs; the same on a busy machine; no kernel or X server work, so not a time): start-up %.1f / %.1f M (ratio %s), hand-over %.2f / %.2f M (%s).\n", gs / 1e6, rs / 1e6, ratio(gs, rs), gh / 1e6, rh / 1e6, ratio(gh, rh)
    # The floor: plain Xlib with MIT-SHM showing the game's pixels (bench/xlib).
    if (runs(x) > 0) {
        xs = counted(x, "startup"); xh = counted(x, "handover")
        printf "Plain Xlib with MIT-SHM showing the game's pixels (bench/xlib), %d runs, medians: start-up %.1f ms (CPU %.2f), hand-over %.2f ms (CPU %.2f), popup %.2f ms (CPU %.2f), VmHWM %.1f MiB", runs(x), median(x, "startup_ms"), median(x, "startup_cpu_ms"), median(x, "handover_ms"), median(x, "handover_cpu_ms"), median(x, "popup_ms"), median(x, "popup_cpu_ms"), median(x, "vmhwm_kb", 1) / 1024
        if (xs > 0)
            printf ", instructions start-up %.2f M, hand-over %.2f M", xs / 1e6, xh / 1e6
        print "."
        printf "How far from it, game / Xlib and bare Qt window / Xlib: start-up %s and %s, hand-over %s and %s, popup %s and %s, memory %s and %s", ratio(median(g, "startup_ms"), median(x, "startup_ms")), ratio(median(b, "startup_ms"), median(x, "startup_ms")), ratio(median(g, "handover_ms"), median(x, "handover_ms")), ratio(median(b, "handover_ms"), median(x, "handover_ms")), ratio(median(g, "popup_ms"), median(x, "popup_ms")), ratio(median(b, "popup_ms"), median(x, "popup_ms")), ratio(median(g, "vmhwm_kb", 1), median(x, "vmhwm_kb", 1)), ratio(median(b, "vmhwm_kb", 1), median(x, "vmhwm_kb", 1))
        if (xs > 0 && gs > 0 && rs > 0)
            printf ", instructions of the start-up %s and %s, of the hand-over %s and %s", ratio(gs, xs), ratio(rs, xs), ratio(gh, xh), ratio(rh, xh)
        print "."
    }
    printf "Peak RSS from wait4() after the end, medians: game %.1f MiB, reference %.1f MiB.\n", median(g, "maxrss_kb", 1) / 1024, median(b, "maxrss_kb", 1) / 1024
    printf "Targets missed: %d of 7.\n", missed
}
