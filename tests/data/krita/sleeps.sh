#!/bin/sh
# Stands in for a Krita that does not finish.
sleep 20
