pos 1
vis 10
record pos
record bin
