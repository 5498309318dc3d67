"""Writes fuzz/template.dict: every key and enumeration text of the template schema, quoted as
they appear in JSON, then the JSON tokens and awkward values the fuzzer should try.

    .venv/bin/python tools/fuzz_dictionary.py > fuzz/template.dict
"""
import json

import _tarquell

# Values the schema does not enumerate: colours, number formats, font paths, version texts.
VALUES = ["#00000000", "#12345678", "#ff000080", "#ffffff", "%#.3g", "%+.1e", "%,.0f", "%.1000f", "%.1f%%", "%.2f",
          "%05d", "{:.0%}", "{:.2s}", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "2.0", "Default", "true", "false", "Europe/Berlin",
          "+05:30", "2024-03-31T01:30:00", "clip", "cumulativeCount", "cumulativeNormalized", "verticalClockwise",
          "verticalCounterClockwise"]
TOKENS = ['{', '}', '[', ']', ':', ',', 'null', 'true', 'false', '0', '-1', '1e308', '1e-40', '4294967295', '65535',
          '0.5', '[]', '{}', '\\\\u0000', '\\\\ud800', '\\x00']


def walk(node, keys, texts):
    if isinstance(node, dict):
        for key, value in node.get("properties", {}).items():
            keys.add(key)
            walk(value, keys, texts)
        for value in [*node.get("enum", []), node.get("const")]:
            if isinstance(value, str):
                texts.add(value)
        for name, value in node.items():
            if name != "properties":
                walk(value, keys, texts)
    elif isinstance(node, list):
        for value in node:
            walk(value, keys, texts)


def entries():
    keys, texts = set(), set()
    walk(json.loads(_tarquell.template_schema()), keys, texts)
    texts.update(VALUES)
    quoted = [f'"\\"{key}\\":"' for key in sorted(keys)] + [f'"\\"{text}\\""' for text in sorted(texts)]
    return quoted + [f'"{token}"' for token in TOKENS]


if __name__ == "__main__":
    print("# Template keys, enumeration texts and JSON tokens for fuzz/pipeline_fuzzer (tools/fuzz_dictionary.py).")
    print("\n".join(entries()))
