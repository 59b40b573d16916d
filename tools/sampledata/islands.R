# Writes the islands extract from the maps package's "nz" database: the named coastal islands
# (the two main islands left out), each at the mean of its outline's points, as places of
# unknown population.
# usage: Rscript islands.R HEADER > islands.txt
args <- commandArgs(trailingOnly = TRUE)
library(maps)
m <- map("nz", plot = FALSE, fill = TRUE)
# The polygons are separated by NA rows, in the order of their names.
breaks <- c(0, which(is.na(m$x)), length(m$x) + 1)
cat("# ", args[1], "\n", sep = "")
for (i in seq_along(m$names)) {
  name <- trimws(gsub(".", " ", m$names[i], fixed = TRUE))
  if (name %in% c("North Island", "South Island"))
    next
  at <- (breaks[i] + 1):(breaks[i + 1] - 1)
  cat(sprintf("%.5f\t%.5f\t0\t%s\n", mean(m$x[at]), mean(m$y[at]), name))
}
