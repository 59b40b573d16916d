# Writes 10 m contours of Maunga Whau (R's volcano: 87 x 61 heights on a 10 m grid,
# rows running north, columns running west) placed with its summit on the summit of
# Maunga Whau.
# usage: Rscript volcano.R HEADER > volcano.txt
args <- commandArgs(trailingOnly = TRUE)
data(volcano)
north <- 10 * seq_len(nrow(volcano))
west <- 10 * seq_len(ncol(volcano))
top <- which(volcano == max(volcano), arr.ind = TRUE)[1, ]
summit_lon <- 174.76417; summit_lat <- -36.87667
m_per_lat <- 110950
m_per_lon <- 111320 * cos(summit_lat * pi / 180)
lines <- contourLines(north, west, volcano, levels = seq(100, 190, by = 10))
cat("# ", args[1], "\n", sep = "")
for (l in lines) {
  lon <- summit_lon - (l$y - west[top[2]]) / m_per_lon
  lat <- summit_lat + (l$x - north[top[1]]) / m_per_lat
  cat(sprintf("contour %d %d\n", as.integer(l$level), length(lon)))
  cat(sprintf("%.6f %.6f\n", lon, lat), sep = "")
}
