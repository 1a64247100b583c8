#!/usr/bin/env python3
"""Writes seed files for fuzz_udf_read into the folder given: the feature files of tools/fuzz/seeds/
fuzz_udf_read (templates of a pocket and of a dovetail slot that the library wrote; the udf tests
check that it still writes them so), and from them a file holding both templates in one block, one
cut in the middle of its recognizer section and one without its line breaks."""
import os
import sys

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "fuzz_udf_read")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    texts = {}
    for name in sorted(os.listdir(here)):
        with open(os.path.join(here, name), "rb") as f:
            texts[name] = f.read()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(texts[name])
    if not texts:
        return
    first, *rest = list(texts.values())
    end = b"</udf_feature>"
    both = first[: first.rfind(end)] + b"".join(t[t.find(b"<feature_type>"): t.rfind(end)] for t in rest) + end + b"\n"
    cut = first[: first.find(b"<feature_recognizer>") + (len(first) - first.find(b"<feature_recognizer>")) // 2]
    variants = {"both-in-one.udf": both, "cut.udf": cut, "one-line.udf": first.replace(b"\n", b" ")}
    for name, text in variants.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
