#!/bin/sh
# Stands in for a Krita that does not finish. exec: the kill must reach the sleeper itself,
# or an orphan keeps the test's output open until it wakes.
exec sleep 20
