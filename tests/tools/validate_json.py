#!/usr/bin/env python3
"""Validates documents against a JSON Schema: validate_json.py SCHEMA FILE...

Each FILE holds one document (the standard output of one run of the tool).
Prints each failure with the file it is in and exits 1 when there is one;
exits 2 when the validator (Debian's python3-jsonschema) is missing."""

import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed (make setup installs it)", file=sys.stderr)
    sys.exit(2)


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = False
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as document_file:
            text = document_file.read()
        try:
            document = json.loads(text)
        except ValueError as error:
            print(f"{path}: not one JSON document: {error}")
            failed = True
            continue
        for error in validator.iter_errors(document):
            where = "/".join(str(part) for part in error.absolute_path)
            print(f"{path}: {document.get('command')!r} at /{where}: {error.message}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
