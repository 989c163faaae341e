"""The desktop tests' driver: the walkthrough, the processes and waits of a test, X11, and the
players of the walkthrough. tests/driver/README.md lists what each module offers."""
