"""python -m tarquell: the command line."""
import sys

from tarquell.cli import main

if __name__ == "__main__":
    sys.exit(main())
