#!/usr/bin/env python3
"""Makes a synthetic received quote archive for the kvdata build benchmark.

Each instrument gets RECORDS quotes on consecutive working days from
1 January 1990 (a random walk on the four-decimal scale), in the record
layout the data server sends: archive day (uint16) then one value (uint32)
for ordinary groups, or five values (value 4 the quote) for Akcje,
Indexy_GPW and NC. Entries are named GROUP/NUMBER.txt and deflated.
"""
import argparse
import random
import struct
import zipfile


def working_days(count):
    days, day = [], 0
    while len(days) < count:
        if (day + 1) % 7 not in (5, 6):  # 1 January 1990 was a Monday
            days.append(day)
        day += 1
    if days[-1] >= 14610:
        raise SystemExit("too many records for the 1990-2029 day range")
    return days


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--instruments", type=int, required=True)
    parser.add_argument("--records", type=int, default=6000)
    parser.add_argument("--kind", choices=["ordinary", "extended"], required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("out")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    days = working_days(args.records)
    extended = args.kind == "extended"
    group = "Akcje" if extended else "Fundusze"
    fmt = "<" + ("HIIIII" if extended else "HI") * args.records
    with zipfile.ZipFile(args.out, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for n in range(args.instruments):
            value = rng.randint(100000, 5000000)
            flat = []
            for day in days:
                value = max(1, value + rng.randint(-value // 50, value // 50))
                if extended:
                    flat += [day, value, value + 100, value - 100, value, rng.randint(0, 1000000)]
                else:
                    flat += [day, value]
            z.writestr("%s/%d.txt" % (group, 1000 + n), struct.pack(fmt, *flat))


if __name__ == "__main__":
    main()
